// A dialog faces the user: it shows what the training left in its report.
void OnTrain(const CUserReport& told)
{
    ShowUserReport(told);
}
