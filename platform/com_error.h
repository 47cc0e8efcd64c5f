// com_error.h - the exception raised when an outside component fails, with its box text.
#pragma once

#include <cstdint>
#include <string>

// An error of an outside component: its result code, the code's meaning, the component
// that raised it and its description (all Latin-1).
class comError_t {
public:
    comError_t(int32_t code, std::string meaning, std::string source, std::string description)
        : errorCode(code), errorMeaning(std::move(meaning)), errorSource(std::move(source)),
          errorDescription(std::move(description)) {}
    int32_t code() const { return errorCode; }
    const std::string& meaning() const { return errorMeaning; }
    const std::string& source() const { return errorSource; }
    const std::string& description() const { return errorDescription; }

    // The text of the "erreur COM" box.
    std::string boxText() const;

private:
    int32_t errorCode;
    std::string errorMeaning, errorSource, errorDescription;
};

// Caption of the box that shows a comError_t.
constexpr const char* COM_ERROR_CAPTION = "erreur COM";

// Shows the "erreur COM" box (OK only) for the error.
void showComError(const comError_t& error);
