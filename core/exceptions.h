// exceptions.h - the program's exception types: basic_exception and out_of_memory.
#pragma once

class basic_exception {
public:
    explicit basic_exception(const char* text = nullptr);
    virtual ~basic_exception() = default;
    virtual const char* what() const;

protected:
    char message[256];
};

// Thrown where an allocation of our own code fails; always says "out of memory".
class out_of_memory : public basic_exception {
public:
    out_of_memory();
};
