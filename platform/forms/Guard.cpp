/*
 * Runs a handler and shows any exception it throws in the application's error box instead of
 * letting it escape.
 */
#include "platform/forms/Guard.h"

#include "platform/core/Error.h"
#include "platform/forms/Application.h"

namespace Guard {

void run(const std::function<void()> &handler)
{
    try {
        handler();
    } catch (const std::exception &e) {
        Application::ShowError(errorMessage(e));
    } catch (...) {
        Application::ShowError(QStringLiteral("Unknown error"));
    }
}

} // namespace Guard
