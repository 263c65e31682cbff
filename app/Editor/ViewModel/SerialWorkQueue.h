#pragma once

#include "Core/Concurrency/SerialQueue.h"

using SerialWorkQueue = SerialQueue;
