/*
 * Builds the surroundings in which a test can create QML from a string and draw it. The
 * constructor goes from settings and colour scheme to the shared appearance and language, then the
 * engine, then the window. Each created item hangs in that window, and engine warnings and
 * creation errors gather in one list.
 */
#include "DesignFixture.h"

#include "Core/AppLanguage.h"
#include "DesignSystem/Appearance.h"
#include "DesignSystem/DesignSystem.h"
#include "Platform/Appearance/FakeColorScheme.h"
#include "Support/UserDefaults.h"

#include <QQmlComponent>
#include <QQuickItem>

DesignFixture::DesignFixture()
{
    // What a user sees is what the software scene graph draws; it can only be chosen once.
    static const bool software = [] {
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
        return true;
    }();
    Q_UNUSED(software);
    m_defaults = std::make_unique<UserDefaults>(m_dir.filePath(QStringLiteral("settings.json")));
    m_desktop = std::make_unique<FakeColorScheme>(ColorScheme::Light);
    m_appearance = std::make_unique<Appearance>(*m_defaults, *m_desktop);
    Appearance::install(m_appearance.get());
    m_language = std::make_unique<LanguageSwitcher>();
    DesignSystem::installLanguage(m_language.get());

    m_engine = std::make_unique<QQmlEngine>();
    DesignSystem::setUpEngine(*m_engine);
    // Connected before any QML is created, so warnings from the first item on are kept.
    QObject::connect(m_engine.get(), &QQmlEngine::warnings, m_engine.get(), [this](const QList<QQmlError> &list) {
        for (const QQmlError &error : list)
            m_warnings.append(error.toString());
    });
    m_window = std::make_unique<QQuickWindow>();
    m_window->resize(400, 300);
    m_window->show();
}

DesignFixture::~DesignFixture()
{
    // Items first, while the engine that made them still exists.
    m_window.reset();
    m_engine.reset();
    // Members are freed only after this body, so the shared pointers are cleared while their
    // objects still exist.
    DesignSystem::installLanguage(nullptr);
    Appearance::install(nullptr);
}

QQuickItem *DesignFixture::create(const QString &qml)
{
    QQmlComponent component(m_engine.get());
    component.setData(("import QtQuick\nimport Rovudova.Design\n" + qml).toUtf8(),
                      QUrl::fromLocalFile(m_dir.filePath(QStringLiteral("Inline.qml"))));
    QObject *object = component.create();
    if (!object) {
        for (const QQmlError &error : component.errors())
            m_warnings.append(error.toString());
        return nullptr;
    }
    auto *item = qobject_cast<QQuickItem *>(object);
    if (!item) {
        m_warnings.append(QStringLiteral("the test's QML is not an item"));
        // Nothing owns the object yet, so it is deleted here.
        delete object;
        return nullptr;
    }
    // The first call makes the window's content item the owner, which deletes the item with the
    // window; the second puts it in the scene, without which it would not be drawn.
    item->setParent(m_window->contentItem());
    item->setParentItem(m_window->contentItem());
    return item;
}

void DesignFixture::setTheme(const QString &theme) { m_defaults->setValue(QStringLiteral("theme"), theme); }

QImage DesignFixture::grab() { return m_window->grabWindow(); }
