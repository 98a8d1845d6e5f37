#pragma once

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

struct AppServices;
class BrowserBridge;

// The settings' browser-extension section over the browser bridge: the switch on
// "browserBridgeOn" (stored first, then the bridge started or stopped), the status line, one
// row per pairing in stored order with its "Ngắt", and "Cài vào Chrome…", which shows the
// extension's folder in the file manager and copies the browser's extensions page. Without a
// bridge the switch only stores and no row shows.
class BrowserSettingsModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by SettingsModel")

    Q_PROPERTY(bool on READ on NOTIFY onChanged)
    // Listening, else the listener's last failure as the system said it, else "Đang tắt".
    Q_PROPERTY(QString statusText READ statusText NOTIFY statusChanged)
    // { id, browser, detail } per pairing, in stored order.
    Q_PROPERTY(QVariant rows READ rows NOTIFY rowsChanged)
public:
    static constexpr const char *extensionsPage = "chrome://extensions";

    explicit BrowserSettingsModel(AppServices &app, QObject *parent = nullptr);

    bool on() const;
    QString statusText() const;
    QVariant rows() const;

    // The switch's request.
    Q_INVOKABLE void setOn(bool on);
    // "Ngắt": no question asked; the extension must pair again.
    Q_INVOKABLE void unpair(const QString &id);
    // "Cài vào Chrome…": nothing at all while no extension folder was found. The task for tests.
    Q_INVOKABLE void installChromeExtension();
    QCoro::Task<> installChromeExtensionTask();

    // The locale the pairing dates are written in: the system's unless a test sets one.
    void setDateLocale(const QString &locale);

    // The switch, the status line and the rows ({ browser, detail }).
    QVariantMap testState() const;

Q_SIGNALS:
    void onChanged();
    void statusChanged();
    void rowsChanged();

private:
    AppServices &m_app;
    BrowserBridge *m_bridge = nullptr;
    QString m_dateLocale;
};
