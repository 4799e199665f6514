#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

// The command-line options of one command: "--name value" pairs, "--flag"s and plain arguments.
class CliOptions {
public:
    // Fails, with a one-line message, on an option not in `valued` or `flags`, or a value missing.
    static std::optional<CliOptions> parse(const QStringList& arguments, const QStringList& valued,
                                           const QStringList& flags, QString& error);

    bool has(const QString& name) const { return m_values.contains(name) || m_flags.contains(name); }
    std::optional<QString> value(const QString& name) const;
    // A finite decimal number, or an error message naming the option.
    std::optional<double> number(const QString& name, QString& error) const;
    // A passage "A,B" of two finite times in seconds, B after A, or an error message naming the option.
    std::optional<std::pair<double, double>> passage(const QString& name, QString& error) const;
    const QStringList& positional() const { return m_positional; }

private:
    QHash<QString, QString> m_values;
    QStringList m_flags;
    QStringList m_positional;
};

// Prints a one-line message on stderr and gives the exit status of a failed command, 1.
int failWith(const QString& message);
