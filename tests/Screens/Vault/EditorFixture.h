#pragma once

#include "AppFixture.h"
#include "Platform/Clipboard/Clipboard.h"
#include "Platform/Timer/FakeOneShotTimer.h"
#include "Screens/Vault/SecretEditorModel.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QPointer>

#include <memory>

// The editor over the window's test services, a clipboard on the private X server whose
// clearing waits on a timer the test holds, pauses the test moves on by hand and a recording
// downloaded-file offer.
struct EditorFixture {
    AppFixture app;
    FakeOneShotTimer *clearTimer = nullptr;
    std::unique_ptr<Clipboard> clipboard;
    QList<QPointer<FakeOneShotTimer>> pauses;
    QStringList offered;
    // What the editor told about its draft being changed, in order.
    QList<bool> editedReports;
    std::unique_ptr<SecretEditorModel> model;

    EditorFixture()
    {
        auto timer = std::make_unique<FakeOneShotTimer>();
        clearTimer = timer.get();
        clipboard = std::make_unique<Clipboard>(*QGuiApplication::clipboard(), app.defaults(), app.vault.clock,
                                                std::move(timer));
        app.unlock();
        model = make();
    }

    std::unique_ptr<SecretEditorModel> make()
    {
        return std::make_unique<SecretEditorModel>(SecretEditorModel::Services{
            app.store(), *clipboard, app.toaster, app.defaults(), app.vault.clock,
            [this] {
                auto pause = std::make_unique<FakeOneShotTimer>();
                pauses.append(pause.get());
                return pause;
            },
            [](const QString &path) { return QFileInfo::exists(path); },
            [this](const QString &path) { offered.append(path); },
            [this](bool edited) { editedReports.append(edited); }, &app.language});
    }

    Secret add(Secret secret) { return *app.store().add(std::move(secret)); }
    VaultStore &store() { return app.store(); }
    ManualClock &clock() { return app.vault.clock; }

    // Types a value and a name as the user would, then saves.
    bool fillAndSave(const QString &value, const QString &name)
    {
        model->valueEdited(value);
        model->identity()->setNameText(name);
        return model->save();
    }
};
