// A C stream closed with its holder, on every path out of the code that
// opened it.
#pragma once

#include <cstdio>
#include <memory>

namespace vislib {

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using FileHolder = std::unique_ptr<std::FILE, FileCloser>;

}  // namespace vislib
