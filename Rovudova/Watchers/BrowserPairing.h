#pragma once

#include <QList>

// What the pairing card needs of the browser bridge: the user's answer to the pairing that
// waits, if one still does (it may have timed out). The bridge implements it and hides the
// panel when its wait ends; tests use FakeBrowserPairing.
class BrowserPairing {
public:
    virtual ~BrowserPairing() = default;
    virtual void answerPairing(bool answer) = 0;
};

class FakeBrowserPairing final : public BrowserPairing {
public:
    QList<bool> answers;
    void answerPairing(bool answer) override { answers.append(answer); }
};
