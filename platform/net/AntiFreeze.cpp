#include "platform/net/AntiFreeze.h"

#include <QCoreApplication>
#include <algorithm>
#include <vector>

namespace {
// Companions in the order they were created; the last one is in force.
std::vector<AntiFreeze *> &companions()
{
    static std::vector<AntiFreeze *> list;
    return list;
}
} // namespace

AntiFreeze::AntiFreeze()
{
    companions().push_back(this);
}

AntiFreeze::~AntiFreeze()
{
    auto &list = companions();
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

AntiFreeze *AntiFreeze::inForce()
{
    const auto &list = companions();
    return list.empty() ? nullptr : list.back();
}

void AntiFreeze::ProcessMessages()
{
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}
