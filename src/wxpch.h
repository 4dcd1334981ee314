// Precompiled header for the wx-using libraries: the headers nearly every GUI file needs.
#pragma once
#include <wx/wx.h>
#include <string>
#include <vector>
#include <memory>
#include <map>
