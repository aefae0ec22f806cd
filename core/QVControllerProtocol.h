#pragma once

// Marks the application's own screen controllers; it asks for nothing.
class QVControllerProtocol {
public:
    virtual ~QVControllerProtocol() = default;
};
