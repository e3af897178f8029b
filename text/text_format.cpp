// wsprintfA's conversions that the readouts use: %d and %i with an optional
// '-' or '0' flag and a field width, %u, %s, %c and %%. Anything else is
// copied as it stands.
#include <cstdarg>
#include <cstdint>
#include <cstring>

#include "text/drawing_context.h"

namespace text {

namespace {

char* put_padded(char* out, const char* digits, int len, int width, bool left, bool zero) {
  const int pad = width > len ? width - len : 0;
  if (!left && zero && pad > 0 && digits[0] == '-') {
    *out++ = '-';
    ++digits;
    --len;
  }
  if (!left)
    for (int i = 0; i < pad; ++i) *out++ = zero ? '0' : ' ';
  std::memcpy(out, digits, static_cast<size_t>(len));
  out += len;
  if (left)
    for (int i = 0; i < pad; ++i) *out++ = ' ';
  return out;
}

// Decimal digits of v, a leading minus when negative; returns the length.
int format_decimal(char* buf, int64_t v) {
  char tmp[24];
  int n = 0;
  uint64_t mag = v < 0 ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
  do {
    tmp[n++] = static_cast<char>('0' + mag % 10);
    mag /= 10;
  } while (mag != 0);
  int len = 0;
  if (v < 0) buf[len++] = '-';
  while (n > 0) buf[len++] = tmp[--n];
  return len;
}

}  // namespace

int wsprintfA(char* buf, const char* format, ...) {
  va_list args;
  va_start(args, format);
  char* out = buf;
  for (const char* f = format; *f != '\0'; ++f) {
    if (*f != '%') {
      *out++ = *f;
      continue;
    }
    const char* start = f++;
    bool left = false, zero = false;
    for (; *f == '-' || *f == '0'; ++f) (*f == '-' ? left : zero) = true;
    int width = 0;
    for (; *f >= '0' && *f <= '9'; ++f) width = width < 100000 ? width * 10 + (*f - '0') : width;
    char digits[24];
    switch (*f) {
      case 'd':
      case 'i':
        out = put_padded(out, digits, format_decimal(digits, va_arg(args, int)), width, left, zero);
        break;
      case 'u':
        out = put_padded(out, digits, format_decimal(digits, va_arg(args, unsigned)), width, left, zero);
        break;
      case 'c':
        digits[0] = static_cast<char>(va_arg(args, int));
        out = put_padded(out, digits, 1, width, left, false);
        break;
      case 's': {
        const char* s = va_arg(args, const char*);
        if (s == nullptr) s = "(null)";
        out = put_padded(out, s, static_cast<int>(std::strlen(s)), width, left, false);
        break;
      }
      case '%':
        *out++ = '%';
        break;
      default:
        // Not a conversion we know: keep the text, and stop at the end of the format.
        std::memcpy(out, start, static_cast<size_t>(f - start));
        out += f - start;
        if (*f == '\0')
          --f;
        else
          *out++ = *f;
        break;
    }
  }
  *out = '\0';
  va_end(args);
  return static_cast<int>(out - buf);
}

}  // namespace text
