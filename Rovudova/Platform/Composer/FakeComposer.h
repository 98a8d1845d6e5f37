#pragma once

#include "Platform/Composer/Composer.h"

#include <QList>

// A composer for tests: records every message it is asked to open and answers as told per
// service.
class FakeComposer final : public Composer {
public:
    QList<Message> asked;
    bool mailAvailable = true;
    bool messageAvailable = true;

    QCoro::Task<bool> compose(Message message) override
    {
        const bool available = message.service == Service::mail ? mailAvailable : messageAvailable;
        asked.append(std::move(message));
        co_return available;
    }
};
