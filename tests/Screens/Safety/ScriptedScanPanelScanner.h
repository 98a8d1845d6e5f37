#pragma once

#include "Screens/Safety/LeakScanPanelScanner.h"

#include <QStringList>

// The leak-scan panel's scanner as a test writes it: the state is set field by field
// (`set`), and every request is recorded in order in `calls` ("scan manual", "skip ID",
// "stop", "chooseHome", "forgetHome", "clearHistory"). A scan returns at once; chooseHome grants the access
// when `grants` says so, forgetHome takes it away, as the scanner does.
class ScriptedScanPanelScanner final : public LeakScanPanelScanner {
public:
    explicit ScriptedScanPanelScanner(QObject *parent = nullptr)
        : LeakScanPanelScanner(parent)
    {
    }

    State current;
    QStringList calls;
    bool grants = true;
    // The granted Home folder.
    std::optional<QString> grantedHome;

    State state() const override { return current; }

    // Changes the state through `change` and tells the panel once.
    template <typename F>
    void set(F &&change)
    {
        change(current);
        Q_EMIT changed();
    }

    QCoro::Task<> scan(bool manual) override
    {
        calls.append(manual ? QStringLiteral("scan manual") : QStringLiteral("scan automatic"));
        co_return;
    }
    void skip(const QString &id) override
    {
        calls.append(QStringLiteral("skip ") + id);
        if (current.isScanning)
            set([&id](State &s) { s.sourceStates.insert(id, SourceState::skipped()); });
    }
    void stop() override { calls.append(QStringLiteral("stop")); }
    void chooseHome() override
    {
        calls.append(QStringLiteral("chooseHome"));
        if (grants)
            set([](State &s) { s.hasAccess = true; });
    }
    void forgetHome() override
    {
        calls.append(QStringLiteral("forgetHome"));
        set([](State &s) {
            s.hasAccess = false;
            s.foundSources.clear();
        });
    }
    void clearHistory() override
    {
        calls.append(QStringLiteral("clearHistory"));
        set([](State &s) { s.history.clear(); });
    }
    std::optional<QString> home() const override { return grantedHome; }
};
