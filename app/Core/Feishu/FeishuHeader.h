#pragma once

#include <QString>

// One key/value header of a long-connection frame.
struct FeishuHeader {
    QString key;
    QString value;

    bool operator==(const FeishuHeader &other) const = default;
};
