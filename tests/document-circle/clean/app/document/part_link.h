#pragma once
// What the part asks of its document.
class IPartLink {
public:
    virtual void Stop() = 0;
protected:
    ~IPartLink() = default;
};
