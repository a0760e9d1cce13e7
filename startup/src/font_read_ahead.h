// The font configuration read on a thread of its own while Qt starts: Qt
// reads it the first time a form measures a text, and reading it (the
// configuration files and every font folder's cache) takes as long as
// making the form. Whichever comes second finds it read.
#pragma once

#include <thread>

class FontReadAhead {
public:
    FontReadAhead();
    ~FontReadAhead();
    FontReadAhead(const FontReadAhead&) = delete;
    FontReadAhead& operator=(const FontReadAhead&) = delete;

private:
    std::thread reader_;
};
