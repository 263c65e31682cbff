#pragma once

#include "Core/Concurrency/WorkExecutor.h"
