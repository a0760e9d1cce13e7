// The base error class of the form library: what the application object
// shows when an error escapes a handler or the start-up.
#pragma once

#include <exception>
#include <string>

class Exception : public std::exception {
public:
    explicit Exception(std::string message) : Message(std::move(message)) {}
    const char* what() const noexcept override { return Message.c_str(); }

    std::string Message;  // shown as it stands, also when empty
};
