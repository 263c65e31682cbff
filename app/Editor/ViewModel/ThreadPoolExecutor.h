#pragma once

#include "Core/Concurrency/ThreadPoolExecutor.h"
