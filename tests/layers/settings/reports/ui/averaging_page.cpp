// Reads window 1's averaging type from the profile, with 0 as the fallback.
int PageType()
{
    return GetProfileInt("Averaging Window 1 Setup", "Averaging Type", 0);
}
