// A property as the form file and the programs name it (Label2->Caption = ...):
// reading and writing go to the component's own getter and setter, so the
// widget stays the one place the value lives.
#pragma once

#include <functional>
#include <utility>

template <class T>
class TProperty {
public:
    TProperty(std::function<T()> get, std::function<void(const T&)> set)
        : get_(std::move(get)), set_(std::move(set)) {}
    TProperty(const TProperty&) = delete;

    TProperty& operator=(const T& value) {
        set_(value);
        return *this;
    }
    TProperty& operator=(const TProperty& other) { return *this = T(other); }
    operator T() const { return get_(); }
    T operator()() const { return get_(); }

private:
    std::function<T()> get_;
    std::function<void(const T&)> set_;
};
