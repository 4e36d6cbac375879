// Bytes in memory for gettext's PO library, which reads and writes named
// files only and checks none of its writes: it is given the name of a pipe
// whose other end a thread of this program feeds or drains.
#pragma once

#include <functional>
#include <string>

// Runs `call` with the name of a file whose reads give `bytes`, for the
// library to read: a file in memory where the system has them, else a pipe.
// False with the reason when the pipe cannot be set up; `call` is then not run.
bool CallReadingBytes(const std::string& bytes, const std::function<void(const char*)>& call,
                      std::string& error);

// Runs `call` with the name of a file for the library to write, whose
// bytes go into `bytes`. A pipe drained into memory cannot run out of room,
// so what the library wrote is whole; writing it to a file is then the
// caller's own, checked write. False with the reason when the pipe cannot be
// set up (`call` is then not run) or cannot be read.
bool CallWritingBytes(const std::function<void(const char*)>& call, std::string& bytes,
                      std::string& error);
