#pragma once
// Show documents for the command-line tests: one slide per image path, as stored.

#include "model/showdocument.h"

#include <QString>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace slidora::test {

/// Writes a show whose slides name `images` ("BLANK" for a blank slide) to `path`.
inline QString writeShow(const QString& path, const std::vector<std::string>& images) {
    std::vector<TSlideRecord> records;
    for (const std::string& image : images)
        records.push_back(newSlideRecord(image, SlideDefaults{}));
    EXPECT_TRUE(writeShowDocument(path.toStdString(), records).ok) << path.toStdString();
    return path;
}

} // namespace slidora::test
