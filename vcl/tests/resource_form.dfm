object Form1: TForm1
  Width = 300
  Height = 200
  Caption = 'Compiled in'
end
