// The finishing step.
#pragma once
