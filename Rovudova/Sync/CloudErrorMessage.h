#pragma once

#include <QString>

#include <exception>
#include <optional>

// The message the user reads for a failed team operation. A cloud error whose code the user
// can act on (no network, the store being set up, not signed in, no permission, the team
// gone, the owner's space full, an invitation for another account) gets a sentence of its
// own in the chosen language; every other cloud error, a LocalizedError (the team service's)
// and any other exception give their own description unchanged. Never throws.
QString cloudErrorMessage(const std::exception_ptr &error);

// The cloud store's own description of a cloud error, as the error gives it (not the
// sentences above); none for any other exception. Never throws.
std::optional<QString> cloudErrorDescription(const std::exception_ptr &error);

// A failed team operation kept while a sheet shows it: the failure itself (a cloud error with
// its code, the team service's error with its kind), worded by cloudErrorMessage() each time
// it is read, so a language switch while it shows words it again, as the sync line does with
// the store's code. Empty: no failure.
class CloudFailure {
public:
    CloudFailure() = default;
    explicit CloudFailure(std::exception_ptr error)
        : m_error(std::move(error))
    {
    }
    // The exception being handled (inside a catch block).
    static CloudFailure current() { return CloudFailure(std::current_exception()); }

    bool isEmpty() const { return !m_error; }
    // In the language of the moment; empty for none.
    QString message() const { return m_error ? cloudErrorMessage(m_error) : QString(); }

    friend bool operator==(const CloudFailure &, const CloudFailure &) = default;

private:
    std::exception_ptr m_error;
};
