#pragma once

#include "Core/Concurrency/MainThread.h"

namespace MainThreadKit {
using MainThread::post;
} // namespace MainThreadKit
