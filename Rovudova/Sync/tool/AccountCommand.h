#pragma once

#include "Cloud/CloudTypes.h"

#include <QStringList>

#include <functional>

// `rovudova-cloud account …`: the arguments after "account"; the exit status. `describe`
// words a store failure as the tool's other commands do.
int runAccountCommand(QStringList args, const std::function<QString(const ck::CloudError &)> &describe);
