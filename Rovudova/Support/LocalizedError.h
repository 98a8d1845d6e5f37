#pragma once

#include <QString>

// An error whose message the user may read as it stands: a service's own failures derive
// from it beside std::exception, so code that shows errors needs no header of that service.
class LocalizedError {
public:
    virtual ~LocalizedError() = default;
    // In the chosen language.
    virtual QString localizedDescription() const = 0;
};
