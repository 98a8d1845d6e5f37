/*
 * Keeps one process-wide pointer to the program's services, which install() replaces and current()
 * dereferences, aborting when it is null.
 */
#include "App/AppServices.h"

#include <QtGlobal>

namespace {
AppServices *installed = nullptr;
}

void AppServices::install(AppServices *services)
{
    // Null skips this check, so install(nullptr) clears the pointer.
    if (services && !services->timers)
        qFatal("AppServices: installed without a timer factory");
    installed = services;
}

AppServices &AppServices::current()
{
    if (!installed)
        qFatal("AppServices: a view was built before the program installed its services");
    return *installed;
}

bool AppServices::isInstalled() { return installed != nullptr; }
