/*
 * Holds a colour scheme in memory and reports changes to it, with no desktop behind it; empty
 * stands for a desktop that gave no answer.
 */
#pragma once

#include "Platform/Appearance/SystemColorScheme.h"

// A desktop preference that tests set by hand.
class FakeColorScheme final : public SystemColorScheme {
    Q_OBJECT
public:
    explicit FakeColorScheme(std::optional<ColorScheme> scheme = std::nullopt, QObject *parent = nullptr)
        : SystemColorScheme(parent)
        , m_scheme(scheme)
    {
    }

    std::optional<ColorScheme> colorScheme() const override { return m_scheme; }

    void setColorScheme(std::optional<ColorScheme> scheme)
    {
        // Setting the same value again emits nothing, as the base class promises.
        if (m_scheme == scheme)
            return;
        m_scheme = scheme;
        Q_EMIT colorSchemeChanged();
    }

private:
    std::optional<ColorScheme> m_scheme;
};
