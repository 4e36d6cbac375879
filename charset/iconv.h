/* The POSIX character-set conversion (iconv_open, iconv, iconv_close) for
   Windows, whose C library has none; C and C++ alike. */
#ifndef CHARSET_ICONV_H
#define CHARSET_ICONV_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef void* iconv_t;

/* A conversion from `fromcode` to `tocode`: UTF-8, UTF-16LE, UTF-16BE,
   ASCII, and the one- and two-byte Windows code pages that the usual names
   stand for (ISO-8859-1, CP1252, KOI8-R, SHIFT_JIS, GBK, BIG5, EUC-KR, ...);
   "" is the process's code page. Letter case and punctuation in the names
   do not count. (iconv_t)-1 with errno EINVAL for any other set (EUC-JP,
   GB18030, ...), or a suffix such as //TRANSLIT. */
iconv_t iconv_open(const char* tocode, const char* fromcode);

/* Converts whole characters from *inbuf to *outbuf, moving both on. Returns
   0, or (size_t)-1 with errno EILSEQ (a character that is invalid, or that
   the target cannot hold), EINVAL (the input ends inside a character) or
   E2BIG (no room for the next character); *inbuf then stands on that
   character. With no input it only resets the state, and returns 0. */
size_t iconv(iconv_t cd, char** inbuf, size_t* inbytesleft, char** outbuf,
             size_t* outbytesleft);

int iconv_close(iconv_t cd);

#ifdef __cplusplus
}
#endif

#endif
