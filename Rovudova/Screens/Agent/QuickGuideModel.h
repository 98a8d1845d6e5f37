#pragma once

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include "DesignSystem/CYStyles.h"

struct AgentScreenServices;
struct AppServices;
class VaultQueries;

// The quick guide's logic: six pages, where the reader is, what the footer offers, and the
// agents page's connect step. One per presentation, so every presentation starts at page 0.
//
// Only finishing ("Bắt đầu dùng" on the last page) and closing store anything: true under
// "quickGuideSeen"; both then emit closed(). The connect step writes through the agent
// services (the home folder, the agents' files, cy) and shows no toast of its own; a failed
// install of cy is shown on the page too, never as connected.
class QuickGuideModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // The entry of the UI test host's state that testState() fills.
    Q_CLASSINFO("testStateName", "guide")
    // The page reached; a page past the end shows the last (`shownPage`).
    Q_PROPERTY(int page READ page WRITE setPage NOTIFY pageChanged)
    Q_PROPERTY(int shownPage READ shownPage NOTIFY pageChanged)
    Q_PROPERTY(int pageCount READ pageCount CONSTANT)
    // The pages as maps {icon, style, title, body, chips, storage, mcp}, made afresh at every
    // read: two texts name the way this computer proves who the user is.
    Q_PROPERTY(QVariant pages READ pagesValue NOTIFY textsChanged)
    // One {wide} per page; exactly the shown page's dot is wide.
    Q_PROPERTY(QVariant dots READ dots NOTIFY pageChanged)
    // "" on the first page, else "Quay lại".
    Q_PROPERTY(QString backLabel READ backLabel NOTIFY labelsChanged)
    // "Tiếp", or "Bắt đầu dùng" on the last page.
    Q_PROPERTY(QString nextLabel READ nextLabel NOTIFY labelsChanged)
    // The second node of the tool diagram: "<proof> · che giá trị".
    Q_PROPERTY(QString toolSubtitle READ toolSubtitle NOTIFY textsChanged)
    // The agents' global files are connected and cy did not fail to install: the label shows
    // instead of the button.
    Q_PROPERTY(bool agentConnected READ agentConnected NOTIFY agentChanged)
    // Why cy could not be installed by the last connect step, "" when it was not refused;
    // shown in place of the label, with the button to try again.
    Q_PROPERTY(QString installError READ installError NOTIFY agentChanged)
    // The label while connected.
    Q_PROPERTY(QString agentLabel READ agentLabel NOTIFY agentChanged)
    // A dialog of the connect step is open.
    Q_PROPERTY(bool busy READ isBusy NOTIFY busyChanged)
public:
    struct Page {
        QString icon;
        CYCardStyle::Style style = CYCardStyle::Surface;
        QString title;
        QString body;
        QStringList chips;
        bool storage = false;
        bool mcp = false;
    };

    explicit QuickGuideModel(QObject *parent = nullptr);
    QuickGuideModel(AppServices &app, AgentScreenServices &agent, QObject *parent = nullptr);

    // The six pages in the chosen language, with `proof` (AppLock::biometryName) in the
    // agents page's body and the last page's last chip.
    static QList<Page> pages(const QString &proof);
    // The proof's name with its first character in capitals.
    static QString proofChip(const QString &proof);
    // The environment names the connect step writes: every key's, derived from its display
    // name when it has none, in vault order, duplicates kept.
    static QStringList keyNames(const VaultQueries &vault);

    int page() const { return m_page; }
    void setPage(int page);
    int shownPage() const;
    int pageCount() const;
    QVariant pagesValue() const;
    QVariant dots() const;
    QString backLabel() const;
    QString nextLabel() const;
    QString toolSubtitle() const;
    bool agentConnected() const;
    QString agentLabel() const;
    QString installError() const { return m_installError; }
    bool isBusy() const { return m_busy; }

    Q_INVOKABLE void back();
    Q_INVOKABLE void nextOrFinish();
    Q_INVOKABLE void skip();

    // "Kết nối agent", and the same for tests that await its end.
    Q_INVOKABLE void connectAgents();
    QCoro::Task<> connectAgentsTask();

    // What the UI test host reports: the page, its title, the footer and the agent element.
    Q_INVOKABLE QVariantMap testState() const;

Q_SIGNALS:
    void pageChanged();
    void textsChanged();
    void labelsChanged();
    void agentChanged();
    void busyChanged();
    // Finished or closed: the presenter takes the guide away.
    void closed();

private:
    QString proof() const;
    void finish();
    void setBusy(bool busy);
    void setInstallError(const QString &message);

    AppServices &m_app;
    AgentScreenServices &m_agent;
    int m_page = 0;
    bool m_busy = false;
    QString m_installError;
};
