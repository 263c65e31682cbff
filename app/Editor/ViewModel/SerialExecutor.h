#pragma once

#include "Core/Concurrency/SerialExecutor.h"
