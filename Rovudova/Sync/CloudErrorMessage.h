#pragma once

#include <QString>

#include <exception>

// The message the user reads for a failed team operation. A cloud error whose code the user
// can act on (no network, the store being set up, not signed in, no permission, the team
// gone, the owner's space full, an invitation for another account) gets a sentence of its
// own in the chosen language; every other cloud error, a LocalizedError (the team service's)
// and any other exception give their own description unchanged. Never throws.
QString cloudErrorMessage(const std::exception_ptr &error);
