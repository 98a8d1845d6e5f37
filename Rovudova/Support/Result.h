/*
 * Carries either a value or an error back to the caller, and [[nodiscard]] lets the compiler warn
 * when a result is dropped. The general template derives success from whether its optional is
 * filled, while the void form has no value to hold and keeps a flag. Both convert implicitly from
 * Error, so a function can simply return one.
 */
#pragma once

#include <QString>

#include <optional>
#include <utility>

// A value or a readable error, in the manner of std::expected (which C++20 lacks).
// Failures that a user or a caller must see travel as Result, never as a silent default.
struct Error {
    QString message;
    QString domain;
    int code = 0;
};

template <typename T>
class [[nodiscard]] Result {
public:
    Result(T value) : m_value(std::move(value)) {}
    Result(Error error) : m_error(std::move(error)) {}

    static Result failure(QString message, QString domain = {}, int code = 0)
    {
        return Result(Error{std::move(message), std::move(domain), code});
    }

    bool ok() const { return m_value.has_value(); }
    explicit operator bool() const { return ok(); }

    // Check ok() first: after a failure the optional is empty, and dereferencing it is undefined
    // behaviour.
    const T &value() const & { return *m_value; }
    T &value() & { return *m_value; }
    T &&value() && { return std::move(*m_value); }
    const T &operator*() const & { return *m_value; }
    const T *operator->() const { return &*m_value; }
    T valueOr(T fallback) const { return m_value ? *m_value : std::move(fallback); }

    const Error &error() const { return m_error; }
    const QString &errorMessage() const { return m_error.message; }

private:
    std::optional<T> m_value;
    Error m_error;
};

template <>
class [[nodiscard]] Result<void> {
public:
    Result() = default;
    // The flag alone marks the failure, so an Error with an empty message and code 0 still counts
    // as one.
    Result(Error error) : m_failed(true), m_error(std::move(error)) {}

    static Result success() { return {}; }
    static Result failure(QString message, QString domain = {}, int code = 0)
    {
        return Result(Error{std::move(message), std::move(domain), code});
    }

    bool ok() const { return !m_failed; }
    explicit operator bool() const { return ok(); }

    const Error &error() const { return m_error; }
    const QString &errorMessage() const { return m_error.message; }

private:
    bool m_failed = false;
    Error m_error;
};
