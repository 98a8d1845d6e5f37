#pragma once

#include "Platform/FileManager/FileManager.h"

#include <QStringList>

// A file manager for tests: records each path it is asked to show.
class FakeFileManager final : public FileManager {
public:
    QStringList revealed;
    bool answer = true;

    QCoro::Task<bool> reveal(QString path) override
    {
        revealed.append(path);
        co_return answer;
    }
};
