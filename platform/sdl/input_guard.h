// Keeps clicks made in a modal dialog from reaching the board afterwards.
#pragma once

// Mouse buttons read as released until every button has been seen up once,
// and pending window events are dropped.
void IgnoreMouseButtonsUntilReleased();
