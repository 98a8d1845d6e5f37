#pragma once

#include "Detection/Detection.h"
#include "Model/Secret.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

class Clipboard;
class ClipboardWatcher;
class SystemSounds;
class Toaster;
class VaultStore;

// The rotate sheet's logic. The new key is never typed: it is caught from what the user copies
// on the provider's page (the clipboard watcher's capture hook, catchFromClipboard) or taken
// from the clipboard with the paste button, and it only ever reaches QML as its masked preview.
// Saving replaces the stored value (the store records the rotation), empties the clipboard and
// confirms with a toast; a save that did not happen (the key is gone, the vault could not be
// written) keeps the sheet open with the new key and the clipboard as they are.
//
// While the sheet shows, its captureHook() belongs in the clipboard watcher's `capture`; the
// sheet installs it when it appears and removes it when it goes, however it closed.
class RotateSheetModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // The identity of the key to rotate; the sheet works on the key as it was when this was set.
    Q_PROPERTY(QString secretId READ secretId WRITE setSecretId NOTIFY secretChanged)
    // The key's environment name, or its display name when it has none.
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY secretChanged)
    // The provider's key page exists: step 1 offers a button that opens it.
    Q_PROPERTY(bool hasProviderPage READ hasProviderPage NOTIFY secretChanged)
    // The page's host, percent-encoded; empty when its address has none.
    Q_PROPERTY(QString providerHost READ providerHost NOTIFY secretChanged)
    Q_PROPERTY(bool hasNewValue READ hasNewValue NOTIFY newValueChanged)
    Q_PROPERTY(QString newValuePreview READ newValuePreview NOTIFY newValueChanged)
    // The new value is the stored one again.
    Q_PROPERTY(bool isOldValue READ isOldValue NOTIFY newValueChanged)
    Q_PROPERTY(bool canSave READ canSave NOTIFY newValueChanged)
    // The new value came from the automatic catch, not from the paste button.
    Q_PROPERTY(bool autoCaught READ autoCaught NOTIFY newValueChanged)
    Q_PROPERTY(bool revokedOld READ revokedOld WRITE setRevokedOld NOTIFY revokedOldChanged)
public:
    struct Services {
        VaultStore &store;
        Clipboard &clipboard;
        Toaster &toaster;
        SystemSounds &sounds;
        // Whose capture hook the sheet is while it shows; none: nothing is caught by itself.
        ClipboardWatcher *watcher = nullptr;
    };
    // The hook's form: the copied text and the host of the page it came from; true when taken.
    using CaptureHook = std::function<bool(const QString &text, const std::optional<QString> &host)>;

    // The lowest confidence of a candidate that the automatic catch takes.
    static constexpr double minimumConfidence = 0.5;

    // The window's services (AppServices) with their clipboard and sounds.
    explicit RotateSheetModel(QObject *parent = nullptr);
    explicit RotateSheetModel(Services services, QObject *parent = nullptr);
    // Takes the hook away if it is still installed.
    ~RotateSheetModel() override;

    QString secretId() const;
    void setSecretId(const QString &id);
    // The presenter's copy of the key.
    void setSecret(const Secret &secret);
    const std::optional<Secret> &secret() const { return m_secret; }

    QString subtitle() const;
    bool hasProviderPage() const;
    QString providerHost() const;
    bool hasNewValue() const { return !m_newValue.isEmpty(); }
    QString newValuePreview() const;
    bool isOldValue() const;
    bool canSave() const;
    bool autoCaught() const { return m_autoCaught; }
    bool revokedOld() const { return m_revokedOld; }
    void setRevokedOld(bool revoked);
    const QString &newValue() const { return m_newValue; }
    const std::optional<Detection> &detection() const { return m_detection; }

    // The candidate the automatic catch takes from `candidates` (highest confidence first):
    // only those of at least minimumConfidence that are not the old value; among them the
    // first of the key's own provider, else the first.
    static std::optional<Detection> chooseCatch(const QList<Detection> &candidates, const Secret &secret);

    // The capture hook's body: true when the text holds a new key, which is applied (with the
    // "Glass" sound) at the next turn of the event loop, after the watcher's poll.
    bool catchFromClipboard(const QString &text, const std::optional<QString> &host);
    // For the clipboard watcher; holds this model weakly (a hook left behind takes nothing).
    CaptureHook captureHook();
    // The sheet appears: its hook becomes the watcher's capture. It goes: the hook is taken
    // away, unless a newer sheet's replaced it.
    Q_INVOKABLE void startCatching();
    Q_INVOKABLE void stopCatching();

    // The paste button: the clipboard's text as one detected value, whatever it is.
    Q_INVOKABLE void paste();
    // The save button. True when the new key was stored; then the clipboard is empty, the
    // toast shown and done() emitted.
    Q_INVOKABLE bool save();
    Q_INVOKABLE void openProviderPage();

Q_SIGNALS:
    void secretChanged();
    void newValueChanged();
    void revokedOldChanged();
    // The sheet's work is over: close it.
    void done();

private:
    void setNewValue(const Detection &detection, bool autoCaught);
    std::optional<QUrl> providerPage() const;

    Services m_services;
    std::optional<Secret> m_secret;
    QString m_newValue;
    std::optional<Detection> m_detection;
    bool m_autoCaught = false;
    bool m_revokedOld = false;
};
