#pragma once

// Registers the balance page and the cash-out form of "UserCenter".
void registerFinanceScenes();
