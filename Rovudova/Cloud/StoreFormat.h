#pragma once

#include "Cloud/CloudTypes.h"

#include <QJsonObject>

// What both stores keep in the same form.
namespace ck::store {

// Fields as JSON: each key holds {"text": …} or {"bytes": base64}.
QJsonObject fieldsToJson(const Fields &fields);
Fields fieldsFromJson(const QJsonObject &object);

QString normalizedEmail(const QString &email);
// A leading "+" and the digits.
QString normalizedPhone(const QString &phone);

} // namespace ck::store
