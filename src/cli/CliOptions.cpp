/*
 * Sorts a command's arguments into flags, named values and positional words, then reads the values
 * back as text, numbers or a passage. Names are stored and looked up without their dashes. The
 * number readers return nothing both for an option not given and for a bad value; only the bad
 * value sets the error, so callers must look at that to tell the two apart.
 */
#include "cli/CliOptions.h"

#include <cmath>
#include <cstdio>

std::optional<CliOptions> CliOptions::parse(const QStringList& arguments, const QStringList& valued,
                                            const QStringList& flags, QString& error) {
    CliOptions options;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        // A word with a single dash is positional. A bare "--" makes everything after it
        // positional, even words that begin with two dashes.
        if (!argument.startsWith(QLatin1String("--")) || argument == QLatin1String("--")) {
            options.m_positional +=
                argument == QLatin1String("--") ? arguments.mid(i + 1) : QStringList{argument};
            if (argument == QLatin1String("--"))
                break;
            continue;
        }
        const QString name = argument.mid(2);
        if (flags.contains(name)) {
            options.m_flags.append(name);
        } else if (valued.contains(name)) {
            if (i + 1 >= arguments.size()) {
                error = QStringLiteral("--%1 needs a value.").arg(name);
                return std::nullopt;
            }
            // The next argument is the value whatever it looks like, so "--semitones -2" works;
            // ++i keeps it from being read again as an option. When an option is repeated, the
            // last value wins.
            options.m_values.insert(name, arguments[++i]);
        } else {
            error = QStringLiteral("Unknown option %1.").arg(argument);
            return std::nullopt;
        }
    }
    return options;
}

std::optional<QString> CliOptions::value(const QString& name) const {
    const auto found = m_values.constFind(name);
    if (found == m_values.constEnd())
        return std::nullopt;
    return *found;
}

std::optional<double> CliOptions::number(const QString& name, QString& error) const {
    const auto text = value(name);
    if (!text)
        return std::nullopt;
    bool ok = false;
    const double number = text->toDouble(&ok);
    if (!ok || !std::isfinite(number)) {
        error = QStringLiteral("--%1 takes a number, not “%2”.").arg(name, *text);
        return std::nullopt;
    }
    return number;
}

std::optional<std::pair<double, double>> CliOptions::passage(const QString& name, QString& error) const {
    const auto text = value(name);
    if (!text)
        return std::nullopt;
    const QStringList bounds = text->split(QLatin1Char(','));
    bool startOk = false;
    bool endOk = false;
    // Unless there are exactly two parts, both flags stay false and the message below covers that
    // too.
    const double start = bounds.size() == 2 ? bounds[0].toDouble(&startOk) : 0;
    const double end = bounds.size() == 2 ? bounds[1].toDouble(&endOk) : 0;
    if (!startOk || !endOk || !std::isfinite(start) || !std::isfinite(end)) {
        error = QStringLiteral("--%1 takes two times in seconds, as in --%1 12.5,20.").arg(name);
        return std::nullopt;
    }
    // Equal bounds are refused as well. The song's length is unknown here, so callers check the
    // passage against it.
    if (!(start < end)) {
        error = QStringLiteral("--%1 needs its end after its start, not %2.").arg(name, *text);
        return std::nullopt;
    }
    return std::pair{start, end};
}

int failWith(const QString& message) {
    std::fprintf(stderr, "%s\n", message.toUtf8().constData());
    return 1;
}
