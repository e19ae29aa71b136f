#pragma once

#include <concepts>
#include <utility>

namespace meterix {

// A service that a set of services cannot be made without. It is bound to an
// object when made and has no default, so a designated initialiser that leaves
// it out does not compile; it reads like the pointer it replaces.
template <class T> class Required {
  public:
    // Implicit, so that `.clock = clock` reads as the plain binding it is.
    Required(T& service) : service_(&service) {}
    // A temporary would be gone before the service is used.
    Required(T&&) = delete;

    T& operator*() const { return *service_; }
    T* operator->() const { return service_; }
    T* get() const { return service_; }

  private:
    T* service_;
};

// A value that a set of services cannot be made without (a home, the
// environment): it is the value itself, with no default, so a designated
// initialiser that leaves it out does not compile.
template <class T> struct Given : T {
    template <class U>
        requires std::constructible_from<T, U&&>
    Given(U&& value) : T(std::forward<U>(value)) {}
};

} // namespace meterix
