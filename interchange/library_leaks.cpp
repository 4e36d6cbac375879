// Under LeakSanitizer: gettext's PO library keeps a few small strings of
// every file it writes (the names in "#:" references) past po_file_free.
// They are the library's, not this program's; the leak check skips them.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libgettextpo\n";
}

// And says nothing about having skipped them.
extern "C" const char* __lsan_default_options() {
  return "print_suppressions=0";
}
