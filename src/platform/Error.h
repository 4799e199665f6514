#pragma once

#include <QString>

#include <cassert>
#include <optional>
#include <utility>
#include <variant>

// A failure as the user reads it. Errors the application makes itself use the domain "Lorvane"
// and a code; errors of a library keep the library's own message and name the library as domain.
struct Error {
    QString domain;
    int code = 0;
    QString message;

    static Error lorvane(int code, QString message) { return {QStringLiteral("Lorvane"), code, std::move(message)}; }

    // Work that was asked to stop (the program is quitting) ends with this; nothing failed.
    static Error cancelled() {
        return {QStringLiteral("Cancelled"), 0, QStringLiteral("Stopped before the end.")};
    }
    bool isCancellation() const { return domain == QLatin1String("Cancelled"); }

    const QString& description() const { return message; }

    // The same error with every mention of `hidden`, a file the user never chose (a temporary or
    // cached one), replaced by `shown`.
    Error replacingPath(const QString& hidden, const QString& shown) const {
        return {domain, code, QString(message).replace(hidden, shown)};
    }
};

// A value or the error that prevented it.
template <typename T>
class Result {
public:
    Result(T value) : m_state(std::move(value)) {}
    Result(Error error) : m_state(std::move(error)) {}

    bool ok() const { return std::holds_alternative<T>(m_state); }
    explicit operator bool() const { return ok(); }

    T& value() {
        assert(ok());
        return std::get<T>(m_state);
    }
    const T& value() const {
        assert(ok());
        return std::get<T>(m_state);
    }
    T& operator*() { return value(); }
    const T& operator*() const { return value(); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }

    const Error& error() const {
        assert(!ok());
        return std::get<Error>(m_state);
    }

private:
    std::variant<T, Error> m_state;
};

template <>
class Result<void> {
public:
    Result() = default;
    Result(Error error) : m_error(std::move(error)) {}

    bool ok() const { return !m_error; }
    explicit operator bool() const { return ok(); }
    const Error& error() const {
        assert(m_error);
        return *m_error;
    }

private:
    std::optional<Error> m_error;
};
