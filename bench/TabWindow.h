#pragma once

#include "DesignSystem/DesignSystem.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>

#include <benchmark/benchmark.h>

// A window with a tab's place as the root view makes it: a loader told the window's width.
// A tab's benchmark opens its screen afresh (the source set, the first frame drawn) and
// closes it between rounds.
class TabWindow {
public:
    explicit TabWindow(int width, int height = 800)
    {
        DesignSystem::setUpEngine(m_engine);
        m_view.setResizeMode(QQuickView::SizeRootObjectToView);
        m_view.resize(width, height);
        m_component.setData("import QtQuick\nimport Rovudova.Design\n"
                            "Item { property alias tab: tab\n"
                            "  CYLayout.systemBars: true; CYLayout.isWide: width >= 780; CYLayout.layoutWidth: width\n"
                            "  Loader { id: tab; anchors.fill: parent } }\n",
                            QUrl());
        QObject *root = m_component.create();
        if (!root)
            return;
        m_view.setContent(QUrl(), &m_component, root);
        m_view.show();
        m_tab = root->property("tab").value<QObject *>();
    }

    // False when the window's QML could not be built; the benchmark skips then.
    bool ok() const { return m_tab != nullptr; }

    void open(const QUrl &screen)
    {
        m_tab->setProperty("source", screen);
        benchmark::DoNotOptimize(m_view.grabWindow());
    }

    void close()
    {
        m_tab->setProperty("source", QUrl());
        m_view.grabWindow();
    }

private:
    QQmlEngine m_engine;
    QQuickView m_view{&m_engine, nullptr};
    QQmlComponent m_component{&m_engine};
    QObject *m_tab = nullptr;
};
