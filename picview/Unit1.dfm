object Form1: TForm1
  Left = 192
  Top = 107
  Width = 458
  Height = 148
  Caption = 'Ver imagen...'
  Color = clBtnFace
  Font.Charset = DEFAULT_CHARSET
  Font.Color = clWindowText
  Font.Height = -11
  Font.Name = 'MS Sans Serif'
  Font.Style = []
  OldCreateOrder = False
  Position = poScreenCenter
  Scaled = False
  PixelsPerInch = 96
  TextHeight = 13
  object Label1: TLabel
    Left = 8
    Top = 56
    Width = 40
    Height = 13
    Caption = 'Nombre:'
  end
  object Label2: TLabel
    Left = 8
    Top = 72
    Width = 15
    Height = 13
    Caption = '-----'
  end
  object Button1: TButton
    Left = 8
    Top = 16
    Width = 75
    Height = 25
    Caption = 'Abrir'
    TabOrder = 0
    OnClick = Button1Click
  end
  object OpenDialog1: TOpenDialog
    Left = 104
    Top = 16
  end
end
