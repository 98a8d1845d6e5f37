#pragma once

#include "Platform/Dialogs/SaveDialog.h"

#include <QList>

// A save dialog that answers what the test set, and remembers what it was asked.
class FakeSaveDialog final : public SaveDialog {
public:
    std::optional<QString> answer;
    QList<SaveDialogRequest> requests;
    QCoro::Task<std::optional<QString>> chooseFile(SaveDialogRequest request) override
    {
        requests.append(request);
        co_return answer;
    }
};
