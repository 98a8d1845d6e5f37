#pragma once

#include "Platform/Dialogs/FolderDialog.h"

#include <QList>

// A folder dialog for tests: answers what the test set, and remembers what it was asked.
class FakeFolderDialog final : public FolderDialog {
public:
    std::optional<QString> answer;
    QList<FolderDialogRequest> requests;

    QCoro::Task<std::optional<QString>> chooseFolder(FolderDialogRequest request) override
    {
        requests.append(request);
        co_return answer;
    }
};
