#include "platform/NumberText.h"

#include <QByteArray>

#include <clocale>
#include <cstdarg>
#include <cstdio>
#include <locale.h>

namespace {

locale_t cNumericLocale() {
    static const locale_t locale = newlocale(LC_NUMERIC_MASK, "C", static_cast<locale_t>(nullptr));
    return locale;
}

} // namespace

QString numberText(const char* format, ...) {
    // Switch only this thread to the C numeric rules, so callers on any thread get the same text.
    const locale_t previous = uselocale(cNumericLocale());
    va_list args;
    va_start(args, format);
    va_list again;
    va_copy(again, args);
    char small[128];
    const int length = std::vsnprintf(small, sizeof small, format, args);
    QByteArray text;
    if (length >= 0 && static_cast<std::size_t>(length) < sizeof small) {
        text = QByteArray(small, length);
    } else if (length >= 0) {
        text.resize(length + 1);
        std::vsnprintf(text.data(), text.size(), format, again);
        text.chop(1);
    }
    va_end(again);
    va_end(args);
    uselocale(previous);
    return QString::fromUtf8(text);
}
