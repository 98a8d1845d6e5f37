/*
 * Thin menu actions for QML, each handed straight to the router, the clipboard, the scanner or
 * QCoreApplication, with no state kept here.
 */
#include "App/AppCommands.h"

#include "App/AppRouter.h"
#include "App/AppServices.h"

#include "Platform/Clipboard/Clipboard.h"
#include "Scanner/LeakScanner.h"

#include <QCoreApplication>

AppCommands::AppCommands(QObject *parent)
    : AppCommands(AppServices::current(), parent)
{
}

AppCommands::AppCommands(AppServices &services, QObject *parent)
    : QObject(parent)
    , m_services(services)
{
}

void AppCommands::quickSaveFromClipboard()
{
    m_services.router.setQuickSave(QuickSaveRequest::withText(m_services.clipboard.text()));
}

bool AppCommands::canScan() const { return m_services.scanner != nullptr; }

void AppCommands::scanHistory()
{
    // The scanner is optional, so a call made while canScan() is false does nothing.
    if (m_services.scanner)
        m_services.scanner->startScan(true);
}

void AppCommands::quit()
{
    QCoreApplication::quit();
}
