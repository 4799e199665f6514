#include "platform/NumberText.h"

#include <QByteArray>

#include <clocale>
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <locale.h>
#include <sys/types.h>

namespace {

locale_t cNumericLocale() {
    static const locale_t locale = newlocale(LC_NUMERIC_MASK, "C", static_cast<locale_t>(nullptr));
    return locale;
}

constexpr const char* conversions = "diouxXeEfFgGaAcspn%";

// One conversion printed with its flags, width and precision; `stars` are the values of the "*"
// width and precision that came before it in the arguments.
template <typename Value>
QByteArray printed(const QByteArray& directive, const int* stars, int starCount, Value value) {
    const auto print = [&](char* buffer, std::size_t size) {
        switch (starCount) {
        case 0:
            return std::snprintf(buffer, size, directive.constData(), value);
        case 1:
            return std::snprintf(buffer, size, directive.constData(), stars[0], value);
        default:
            return std::snprintf(buffer, size, directive.constData(), stars[0], stars[1], value);
        }
    };
    char small[128];
    const int length = print(small, sizeof small);
    if (length < 0)
        return {};
    if (static_cast<std::size_t>(length) < sizeof small)
        return QByteArray(small, length);
    QByteArray text(length + 1, '\0');
    print(text.data(), text.size());
    text.chop(1);
    return text;
}

// A number that prints as zero carries no sign of its own: -0.016 with "%+.1f" is "+0.0", never
// "-0.0", and with "%.1f" it is "0.0".
bool isNegativeZero(const QByteArray& number) {
    if (!number.contains('-') || !number.contains('0'))
        return false;
    for (const char c : number) {
        // The exponent of "-0.0e+00" says nothing about the sign.
        if (c == 'e' || c == 'E')
            break;
        // A digit other than zero, or "nan" and "inf".
        if ((c >= '1' && c <= '9') || c == 'n' || c == 'N')
            return false;
    }
    return true;
}

template <typename Real>
QByteArray printedReal(const QByteArray& directive, const int* stars, int starCount, Real value) {
    QByteArray text = printed(directive, stars, starCount, value);
    if (isNegativeZero(text))
        text = printed(directive, stars, starCount, Real(0));
    return text;
}

// Prints the conversion `directive` (from "%" to its conversion letter), taking its arguments.
QByteArray printedConversion(const QByteArray& directive, va_list* args) {
    const char conversion = directive.back();
    if (conversion == '%')
        return QByteArrayLiteral("%");
    int stars[2] = {0, 0};
    const int starCount = int(std::min<qsizetype>(directive.count('*'), 2));
    for (int i = 0; i < starCount; ++i)
        stars[i] = va_arg(*args, int);
    const QByteArray length = directive.mid(directive.size() - 3, 2);
    const auto has = [&](const char* modifier) { return length.endsWith(modifier); };
    switch (conversion) {
    case 'd':
    case 'i':
        if (has("ll"))
            return printed(directive, stars, starCount, va_arg(*args, long long));
        if (has("l"))
            return printed(directive, stars, starCount, va_arg(*args, long));
        if (has("j"))
            return printed(directive, stars, starCount, va_arg(*args, std::intmax_t));
        if (has("z"))
            return printed(directive, stars, starCount, va_arg(*args, ssize_t));
        if (has("t"))
            return printed(directive, stars, starCount, va_arg(*args, std::ptrdiff_t));
        return printed(directive, stars, starCount, va_arg(*args, int));
    case 'o':
    case 'u':
    case 'x':
    case 'X':
        if (has("ll"))
            return printed(directive, stars, starCount, va_arg(*args, unsigned long long));
        if (has("l"))
            return printed(directive, stars, starCount, va_arg(*args, unsigned long));
        if (has("j"))
            return printed(directive, stars, starCount, va_arg(*args, std::uintmax_t));
        if (has("z"))
            return printed(directive, stars, starCount, va_arg(*args, std::size_t));
        if (has("t"))
            return printed(directive, stars, starCount, va_arg(*args, std::ptrdiff_t));
        return printed(directive, stars, starCount, va_arg(*args, unsigned));
    case 'c':
        return printed(directive, stars, starCount, va_arg(*args, int));
    case 's':
        return printed(directive, stars, starCount, va_arg(*args, const char*));
    case 'p':
        return printed(directive, stars, starCount, va_arg(*args, void*));
    case 'n':
        // Writing the count back is not supported; the argument is skipped.
        va_arg(*args, void*);
        return {};
    case 'a':
    case 'A':
        // Hexadecimal, as written: only for looking at the bits.
        if (has("L"))
            return printed(directive, stars, starCount, va_arg(*args, long double));
        return printed(directive, stars, starCount, va_arg(*args, double));
    default:
        if (has("L"))
            return printedReal(directive, stars, starCount, va_arg(*args, long double));
        return printedReal(directive, stars, starCount, va_arg(*args, double));
    }
}

} // namespace

QString numberText(const char* format, ...) {
    // Switch only this thread to the C numeric rules, so callers on any thread get the same text.
    const locale_t previous = uselocale(cNumericLocale());
    va_list args;
    va_start(args, format);
    QByteArray text;
    // Each conversion is printed on its own, so that a number that rounds to zero can lose its sign.
    for (const char* at = format; *at;) {
        const char* percent = std::strchr(at, '%');
        if (!percent) {
            text.append(at);
            break;
        }
        text.append(at, percent - at);
        const char* end = percent + 1;
        while (*end && !std::strchr(conversions, *end))
            ++end;
        if (!*end) {
            text.append(percent);
            break;
        }
        text += printedConversion(QByteArray(percent, end - percent + 1), &args);
        at = end + 1;
    }
    va_end(args);
    uselocale(previous);
    return QString::fromUtf8(text);
}
