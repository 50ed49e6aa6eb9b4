// An object opened from the drawing, closed when the scope that opened it ends.
//
// Every opener must close what it opened, on every path out of the function; holding the open
// object in this guard makes that the compiler's job. The guard either opens by id itself or
// takes over an object that an opener handed back through a `T*&` parameter (`receive()`).
#pragma once

#include <utility>

#include "platform/db/object.h"

namespace mvk::db {

template <class T>
class Opened {
public:
    Opened() = default;
    // Opens the object with that id in that mode; the status tells why not.
    Opened(AcDbObjectId id, AcDb::OpenMode mode) { open(id, mode); }
    // Takes over an object that is already open (null: nothing).
    explicit Opened(T* object) : object_(object), status_(object ? Acad::eOk : Acad::eNullObjectPointer) {}
    ~Opened() { close(); }

    Opened(Opened&& other) noexcept
        : object_(std::exchange(other.object_, nullptr)), status_(other.status_) {}
    Opened& operator=(Opened&& other) noexcept {
        if (this != &other) {
            close();
            object_ = std::exchange(other.object_, nullptr);
            status_ = other.status_;
        }
        return *this;
    }
    Opened(const Opened&) = delete;
    Opened& operator=(const Opened&) = delete;

    // Closes what is held, then opens the object with that id.
    Acad::ErrorStatus open(AcDbObjectId id, AcDb::OpenMode mode) {
        close();
        status_ = acdbOpenObject(object_, id, mode);
        if (status_ != Acad::eOk)
            object_ = nullptr;
        return status_;
    }
    // Closes what is held and lends the pointer to an opener that fills it, as in
    // `db->getBlockTable(table.receive(), AcDb::kForRead)`; whatever it leaves there is closed by
    // the guard.
    T*& receive() {
        close();
        status_ = Acad::eOk;
        return object_;
    }
    // Closes the object now (before the scope ends); nothing held is no error.
    Acad::ErrorStatus close() {
        if (!object_)
            return Acad::eOk;
        T* object = std::exchange(object_, nullptr);
        return object->close();
    }
    // Hands the open object on: from now on the caller closes it.
    T* release() { return std::exchange(object_, nullptr); }

    // The status of the last open (eOk after receive or when an object was handed over).
    Acad::ErrorStatus openStatus() const { return status_; }
    T* get() const { return object_; }
    T* operator->() const { return object_; }
    T& operator*() const { return *object_; }
    explicit operator bool() const { return object_ != nullptr; }

private:
    T* object_ = nullptr;
    Acad::ErrorStatus status_ = Acad::eNullObjectPointer;
};

}  // namespace mvk::db
